// properties_test.cpp - custom properties by name through each combination of the handling
// flags, the errors of the host and of the control, and Basic's conversions of the values.
#include "fake_control.h"

#include <cstring>

namespace fake {
namespace {

class Properties : public HostTest {
protected:
    // The log is emptied last, after loading and creation, so each test sees only the messages its
    // own property calls cause.
    void SetUp() override {
        HostTest::SetUp();
        Load();
        hctl = Create();
        Seen().log.clear();
    }
    // The HM_SETPROPERTY messages the control received.
    std::vector<Logged> Sets() const {
        std::vector<Logged> sets;
        for (const Logged& m : Seen().log) {
            if (m.msg == HM_SETPROPERTY)
                sets.push_back(m);
        }
        return sets;
    }
    HCTL hctl = 0;
};

// Neither the write nor the read sends a message, so the control cannot check or react to a change
// of such a property.
TEST_F(Properties, RecordOnlyPropertyNeverReachesTheControl) {
    ASSERT_EQ(vb::SetProperty(hctl, "count", 12), 0); // names are case-insensitive
    EXPECT_EQ(+Record(hctl).nCount, 12);
    EXPECT_TRUE(Sets().empty());
    EXPECT_EQ(std::get<int32_t>(Get(hctl, "COUNT")), 12);
    EXPECT_TRUE(Seen().log.empty()) << "read from the record without asking";
}

TEST_F(Properties, MessageOnlyPropertyIsWriteOnly) {
    ASSERT_EQ(vb::SetProperty(hctl, "Secret", -2), 0);
    ASSERT_EQ(Sets().size(), 1u);
    // The message carries the index of the property in wp and the new value in lp.
    EXPECT_EQ(Sets()[0].wp, IPROP_SECRET);
    EXPECT_EQ(Sets()[0].lp, -2) << "a word arrives sign-extended";
    EXPECT_EQ(+Record(hctl).nSecret, -2);
    vb::Value value;
    // The record does hold -2 at this point, yet the host answers with error 394 instead of
    // reading it from there.
    EXPECT_EQ(vb::GetProperty(hctl, "Secret", &value), 394);
    EXPECT_EQ(vb::ErrorMessage(394), "Property is write-only");
}

TEST_F(Properties, StoredStringIsInTheRecordBeforeTheControlHearsOfIt) {
    ASSERT_EQ(vb::SetProperty(hctl, "Title", std::string("First")), 0);
    // The handle is kept because the next assignment frees this string; afterwards only the copy
    // can show that the old handle reads as empty.
    HSTR first = Record(hctl).hstrTitle;
    // The control noted this text while it handled the message, so the host had already stored the
    // string by then. A control may read its own record in HM_SETPROPERTY.
    EXPECT_EQ(Seen().titleAtMessage, "First");
    EXPECT_EQ(Seen().lastSetHandle, first) << "the message carries the stored handle";
    ASSERT_EQ(vb::SetProperty(hctl, "Title", std::string("Second")), 0);
    EXPECT_NE(HSTR{Record(hctl).hstrTitle}, first);
    EXPECT_STREQ(HostDerefString(first), "") << "the old string is freed";
    EXPECT_EQ(std::get<std::string>(Get(hctl, "Title")), "Second");
    EXPECT_STREQ(HostDerefString(Record(hctl).hstrTitle), "Second") << "reading keeps it";
}

TEST_F(Properties, ControlAnsweredPropertiesTravelAsTheirType) {
    ASSERT_EQ(vb::SetProperty(hctl, "Value", 2.5f), 0);
    float bits;
    // lp is first narrowed to the 32 bits that carry the value and then copied into a float. 2.5
    // travels as the bit pattern 0x40200000, not as the integer 2.
    auto lp = static_cast<int32_t>(Sets().at(0).lp);
    std::memcpy(&bits, &lp, 4);
    EXPECT_EQ(bits, 2.5f) << "a real arrives as its bits";
    EXPECT_EQ(std::get<float>(Get(hctl, "Value")), 2.5f);

    ASSERT_EQ(vb::SetProperty(hctl, "Flag", true), 0);
    // True is -1 in Basic, both in the message and in the record. This is the second entry because
    // reading Value above added no HM_SETPROPERTY message.
    EXPECT_EQ(Sets().at(1).lp, -1);
    EXPECT_EQ(+Record(hctl).fFlag, -1);
    EXPECT_EQ(std::get<bool>(Get(hctl, "Flag")), true);
    ASSERT_EQ(vb::SetProperty(hctl, "Flag", 0), 0);
    EXPECT_EQ(std::get<bool>(Get(hctl, "Flag")), false);

    EXPECT_EQ(std::get<int32_t>(Get(hctl, "Serial")), kSerialNumber);
    EXPECT_EQ(std::get<std::string>(Get(hctl, "(Info)")), "Press for info");
}

TEST_F(Properties, HostRefusesWhatTheFlagsForbid) {
    struct Case {
        const char* name;
        WORD mode;
        ERR expected;
    };
    // SetUp loaded the run-time environment, which refuses design mode. The rows need both modes,
    // so the test starts over in the design environment and replaces the control handle.
    vb::Reset();
    Load(false);
    hctl = Create();
    // Serial is read-only in either mode, while Locked is refused only in run mode. The refused
    // write to Locked comes before the accepted one, so the 5 checked after the loop was stored by
    // the design-mode row.
    for (Case c : {Case{"Serial", vb::MODE_DESIGN, 383}, Case{"Serial", vb::MODE_RUN, 383},
                   Case{"Locked", vb::MODE_RUN, 382}, Case{"Locked", vb::MODE_DESIGN, 0},
                   Case{"NoSuchThing", vb::MODE_RUN, 438}}) {
        ASSERT_TRUE(vb::SetMode(c.mode));
        EXPECT_EQ(vb::SetProperty(hctl, c.name, 5), c.expected) << c.name << " in mode " << c.mode;
    }
    EXPECT_EQ(+Record(hctl).nLocked, 5);
    vb::Value value;
    EXPECT_EQ(vb::GetProperty(hctl, "NoSuchThing", &value), 438);
    EXPECT_EQ(vb::ErrorMessage(382), "Property cannot be set at run time");
    EXPECT_EQ(vb::ErrorMessage(383), "Property is read-only");
    EXPECT_EQ(vb::ErrorMessage(438), "Object doesn't support this property or method");
}

TEST_F(Properties, ControlErrorsComeBackWithTheirMessages) {
    EXPECT_EQ(vb::SetProperty(hctl, "Mode", 3), ERR_INVPROPVAL);
    EXPECT_EQ(vb::SetProperty(hctl, "Mode", -1), ERR_INVPROPVAL);
    // Both refused values leave the default of 2 in place.
    EXPECT_EQ(+Record(hctl).nMode, 2);
    EXPECT_EQ(vb::ErrorMessage(ERR_INVPROPVAL), "Invalid property value");

    // This has to come before the failing assignment to Text: until the control supplies its own
    // message for the number, the host answers with the general one.
    EXPECT_EQ(vb::ErrorMessage(ERR_BADTEXT), "Application-defined or object-defined error");
    EXPECT_EQ(vb::SetProperty(hctl, "Text", std::string("bad")), ERR_BADTEXT);
    EXPECT_EQ(vb::ErrorMessage(ERR_BADTEXT), "Bad text: bad");
    HostSetErrorMessage(ERR_BADTEXT, "Changed");
    EXPECT_EQ(vb::ErrorMessage(ERR_BADTEXT), "Changed") << "the latest text counts";
}

TEST_F(Properties, ValuesConvertAsBasicConvertsThem) {
    struct Case {
        const char* property;
        vb::Value in;
        ERR err;
        // Compared only when err is 0; in a failing row it is a mere filler.
        vb::Value out;
    };
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. &HFFFF is read as a
    // sixteen-bit -1, and the trailing & makes it the Long 65535. Error 6 marks a value out of
    // range, such as 1E39 for a Single, and 13 a text that is not wholly a number. Text made from
    // a Single has at most seven digits: 1234567 stays plain, 12345678 becomes 1.234568E+07.
    const Case cases[] = {
        // Integer
        {"Count", 32767, 0, 32767},
        {"Count", 32768, 6, 0},
        {"Count", -32769, 6, 0},
        {"Count", 2.5f, 0, 2},
        {"Count", 3.5f, 0, 4},
        {"Count", -2.5f, 0, -2},
        {"Count", true, 0, -1},
        {"Count", false, 0, 0},
        {"Count", std::string(" 42 "), 0, 42},
        {"Count", std::string("1.5e1"), 0, 15},
        {"Count", std::string("&HFFFF"), 0, -1},
        {"Count", std::string("&O17"), 0, 15},
        {"Count", std::string("12abc"), 13, 0},
        {"Count", std::string(""), 13, 0},
        {"Count", std::string("0x10"), 13, 0},
        {"Count", 40000.0f, 6, 0},
        // Long
        {"Big", 2147483647, 0, 2147483647},
        {"Big", 3e9f, 6, 0},
        {"Big", std::string("&HFFFF&"), 0, 65535},
        {"Big", std::string("-7"), 0, -7},
        // Single
        {"Ratio", 3, 0, 3.0f},
        {"Ratio", true, 0, -1.0f},
        {"Ratio", std::string("1.25"), 0, 1.25f},
        {"Ratio", std::string("1E39"), 6, 0},
        {"Ratio", std::string("one"), 13, 0},
        // String: numbers as Str$ prints them, without the blank
        {"Title", -5, 0, std::string("-5")},
        {"Title", 0.5f, 0, std::string(".5")},
        {"Title", -1.5f, 0, std::string("-1.5")},
        {"Title", 100.0f, 0, std::string("100")},
        {"Title", 1234567.0f, 0, std::string("1234567")},
        {"Title", 12345678.0f, 0, std::string("1.234568E+07")},
        {"Title", 0.0001f, 0, std::string(".0001")},
        {"Title", 1e-8f, 0, std::string("1E-08")},
        {"Title", 0.0f, 0, std::string("0")},
        {"Title", true, 0, std::string("True")},
        {"Title", false, 0, std::string("False")},
    };
    for (const Case& c : cases) {
        std::string what = std::string(c.property) + " = " + testing::PrintToString(c.in);
        // All rows share one control, so a property starts with whatever the row before left in
        // it. A failed assignment has to leave exactly that value, hence the reading beforehand.
        vb::Value before = Get(hctl, c.property);
        EXPECT_EQ(vb::SetProperty(hctl, c.property, c.in), c.err) << what;
        EXPECT_EQ(Get(hctl, c.property), c.err == 0 ? c.out : before) << what;
    }
}

} // namespace
} // namespace fake
