// module.cpp - loaded modules and their resources: instance handles and LoadString.
// Offers win::LoadModule, win::FreeModule, win::ModuleResources and LoadString.
#include "window.h"
#include "winhost.h"

#include <map>

namespace win {
namespace {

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
    if (Modules().erase(instance))
        detail::FreeHandle(instance);
}

const MODULERESOURCES* ModuleResources(HINSTANCE instance) {
    auto it = Modules().find(instance);
    return it == Modules().end() ? nullptr : it->second;
}

} // namespace win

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
