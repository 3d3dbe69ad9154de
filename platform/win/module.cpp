// module.cpp - loaded modules and their resources: instance handles, LoadString, and
// icons. Offers win::LoadModule, win::FreeModule, win::ModuleResources, LoadString,
// LoadIcon and DrawIcon.
#include "winhost.h"
#include "winrecords.h"

#include <map>
#include <vector>

namespace win {
namespace {

struct IconKey {
    HINSTANCE instance;
    UINT id;
    // Orders by module first and by id within one module, so equal ids in two modules remain
    // separate keys.
    bool operator<(const IconKey& o) const {
        return instance != o.instance ? instance < o.instance : id < o.id;
    }
};

// Icons loaded so far: a handle for each (module, id), valid while the process runs.
std::map<IconKey, HICON>& IconHandles() {
    static std::map<IconKey, HICON> handles;
    return handles;
}
// The modules loaded, a library or two.
std::vector<HINSTANCE>& LoadedModules() {
    static std::vector<HINSTANCE> modules;
    return modules;
}

// Null means that the handle is not an icon; DrawIcon depends on that.
const RESICON* Icon(HICON icon) {
    return detail::HandleRecord<const RESICON>(icon, detail::HandleKind::Icon);
}

} // namespace

// Loading the same resources again returns the handle they already have; the address is compared,
// not the contents. Only the pointer is kept, so the caller must keep the resources alive until
// FreeModule.
HINSTANCE LoadModule(const MODULERESOURCES* resources) {
    if (resources == nullptr)
        return 0;
    std::vector<HINSTANCE>& loaded = LoadedModules();
    for (HINSTANCE instance : loaded) {
        if (ModuleResources(instance) == resources)
            return instance;
    }
    // The const_cast is only for storing the pointer: ModuleResources hands it back as const.
    HINSTANCE instance =
        detail::AllocHandle(detail::HandleKind::Module, const_cast<MODULERESOURCES*>(resources));
    if (instance != 0)
        loaded.push_back(instance);
    return instance;
}

// There is no count of loads: one call ends the module however often LoadModule returned it. A
// handle without resources is ignored.
void FreeModule(HINSTANCE instance) {
    if (ModuleResources(instance) != nullptr) {
        // Done while the instance is still a valid handle.
        detail::ForgetModuleClasses(instance);
        detail::FreeHandle(instance);
        std::erase(LoadedModules(), instance);
    }
}

const MODULERESOURCES* ModuleResources(HINSTANCE instance) {
    return detail::HandleRecord<const MODULERESOURCES>(instance, detail::HandleKind::Module);
}

} // namespace win

HICON LoadIcon(HINSTANCE instance, UINT id) {
    const MODULERESOURCES* res = win::ModuleResources(instance);
    if (res == nullptr)
        return 0;
    auto& handles = win::IconHandles();
    // A second load of the same icon gets the first handle, so repeated calls use up no more
    // handles.
    if (auto it = handles.find({instance, id}); it != handles.end())
        return it->second;
    for (UINT i = 0; i < res->cIcons; ++i) {
        if (res->icons[i].id == id) {
            HICON icon = win::detail::AllocHandle(win::detail::HandleKind::Icon,
                                                  const_cast<RESICON*>(&res->icons[i]));
            // A failure is not remembered, so a later call tries again.
            if (icon == 0)
                return 0;
            handles.emplace(win::IconKey{instance, id}, icon);
            return icon;
        }
    }
    return 0;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    const RESICON* found = win::Icon(icon);
    if (found == nullptr)
        return FALSE;
    const RESICON& ri = *found;
    for (int row = 0; row < ri.height; ++row) {
        for (int col = 0; col < ri.width; ++col) {
            // Pixels are stored row after row, one palette index each: in an icon 32 wide, row 2,
            // column 5 is at 2 * 32 + 5 = 69.
            BYTE index = ri.pixels[static_cast<size_t>(row) * ri.width + col];
            // Transparent pixels are skipped, which leaves what was drawn there before.
            if (index != RES_TRANSPARENT)
                SetPixel(hdc, x + col, y + row, ri.palette[index]);
        }
    }
    return TRUE;
}

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    // From here on, each failure leaves the caller an empty string.
    buffer[0] = 0;
    const MODULERESOURCES* res = win::ModuleResources(instance);
    if (res == nullptr)
        return 0;
    for (UINT i = 0; i < res->cStrings; ++i) {
        if (res->strings[i].id == id) {
            // Copies at most size - 1 characters and ends them with a zero: "Hello" with size 5
            // becomes "Hell", and the result is 4, the length copied and not that of the resource.
            lstrcpyn(buffer, res->strings[i].text, size);
            return lstrlen(buffer);
        }
    }
    return 0;
}
