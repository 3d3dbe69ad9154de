// module.cpp - loaded modules and their resources: instance handles, LoadString, and
// icons. Offers win::LoadModule, win::FreeModule, win::ModuleResources, LoadString,
// LoadIcon and DrawIcon.
#include "winrecords.h"
#include "winhost.h"

#include <map>

namespace win {
namespace {

struct IconKey {
    HINSTANCE instance;
    UINT id;
    bool operator<(const IconKey& o) const {
        return instance != o.instance ? instance < o.instance : id < o.id;
    }
};

// Icons loaded so far: a handle for each (module, id), valid while the process runs.
std::map<IconKey, HICON>& IconHandles() {
    static std::map<IconKey, HICON> handles;
    return handles;
}
std::map<HICON, const RESICON*>& Icons() {
    static std::map<HICON, const RESICON*> icons;
    return icons;
}

std::map<HINSTANCE, const MODULERESOURCES*>& Modules() {
    static std::map<HINSTANCE, const MODULERESOURCES*> modules;
    return modules;
}

} // namespace

HINSTANCE LoadModule(const MODULERESOURCES* resources) {
    if (resources == nullptr)
        return 0;
    for (const auto& [instance, res] : Modules()) {
        if (res == resources)
            return instance;
    }
    HINSTANCE instance = detail::AllocHandle();
    if (instance != 0)
        Modules().emplace(instance, resources);
    return instance;
}

void FreeModule(HINSTANCE instance) {
    if (Modules().erase(instance)) {
        detail::ForgetModuleClasses(instance);
        detail::FreeHandle(instance);
    }
}

const MODULERESOURCES* ModuleResources(HINSTANCE instance) {
    auto it = Modules().find(instance);
    return it == Modules().end() ? nullptr : it->second;
}

} // namespace win

HICON LoadIcon(HINSTANCE instance, UINT id) {
    const MODULERESOURCES* res = win::ModuleResources(instance);
    if (res == nullptr)
        return 0;
    auto& handles = win::IconHandles();
    if (auto it = handles.find({instance, id}); it != handles.end())
        return it->second;
    for (UINT i = 0; i < res->cIcons; ++i) {
        if (res->icons[i].id == id) {
            HICON icon = win::detail::AllocHandle();
            if (icon == 0)
                return 0;
            handles.emplace(win::IconKey{instance, id}, icon);
            win::Icons().emplace(icon, &res->icons[i]);
            return icon;
        }
    }
    return 0;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    auto it = win::Icons().find(icon);
    if (it == win::Icons().end())
        return FALSE;
    const RESICON& ri = *it->second;
    for (int row = 0; row < ri.height; ++row) {
        for (int col = 0; col < ri.width; ++col) {
            BYTE index = ri.pixels[static_cast<size_t>(row) * ri.width + col];
            if (index != RES_TRANSPARENT)
                SetPixel(hdc, x + col, y + row, ri.palette[index]);
        }
    }
    return TRUE;
}

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = 0;
    const MODULERESOURCES* res = win::ModuleResources(instance);
    if (res == nullptr)
        return 0;
    for (UINT i = 0; i < res->cStrings; ++i) {
        if (res->strings[i].id == id) {
            lstrcpyn(buffer, res->strings[i].text, size);
            return lstrlen(buffer);
        }
    }
    return 0;
}
