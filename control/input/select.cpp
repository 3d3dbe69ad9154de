// select.cpp - the current field: offers SelectField (one field or none, both repainted),
// MoveField (next or previous non-literal field, wrapping), SelectFirstField and
// SelectLastField (through "none" to an end), and ClearTyped (empties the typing buffer).
#include "dateedit.h"

#include <cstring>

namespace {

int FieldCount(const DATEEDITDATA* pData) {
    int cFields = pData->cFields;
    return cFields < 0 ? 0 : cFields > MAX_FIELDS ? MAX_FIELDS : cFields;
}

void InvalidateField(HCTL hctl, int iField) {
    RECT rc = DerefData(hctl)->aFields[iField].rc;
    HostInvalidate(hctl, &rc, FALSE);
}

} // namespace

void ClearTyped(DATEEDITDATA* pData) {
    std::memset(pData->achTyped, 0, sizeof pData->achTyped);
}

void SelectField(HCTL hctl, int iField) {
    DATEEDITDATA* pData = DerefData(hctl);
    int iOld = pData->iCurField;
    if (iField == iOld)
        return;
    if (iOld >= 0 && iOld < MAX_FIELDS)
        InvalidateField(hctl, iOld);
    pData = DerefData(hctl);
    if (iField < 0 || iField >= FieldCount(pData)) {
        pData->iCurField = -1;
    } else {
        InvalidateField(hctl, iField);
        pData = DerefData(hctl);
        pData->iCurField = static_cast<int16_t>(iField);
    }
    ClearTyped(pData);
}

void MoveField(HCTL hctl, int nDirection) {
    DATEEDITDATA* pData = DerefData(hctl);
    int cFields = FieldCount(pData);
    if (cFields == 0)
        return;
    ClearTyped(pData);
    int nStep = nDirection > 0 ? 1 : -1;
    // With no field current (or one beyond the list) the first candidate is an end field.
    int iField = pData->iCurField;
    if (iField < 0 || iField >= cFields)
        iField = nStep > 0 ? -1 : cFields;
    for (int cTried = 0; cTried < cFields; ++cTried) {
        iField += nStep;
        if (iField < 0)
            iField = cFields - 1;
        if (iField >= cFields)
            iField = 0;
        if (DerefData(hctl)->aFields[iField].nKind != FLD_LITERAL) {
            SelectField(hctl, iField);
            return;
        }
    }
}

void SelectFirstField(HCTL hctl) {
    SelectField(hctl, -1);
    MoveField(hctl, 1);
}

void SelectLastField(HCTL hctl) {
    SelectField(hctl, -1);
    MoveField(hctl, -1);
}
