/*
 * Keeps a process-wide table of embedded resources that is filled by registration and searched in
 * order. Type and name together form the key, and registering an existing key replaces its entry.
 */
#include "archive/kpResources.h"

#include "text/kpBasic.h"

#include <vector>

namespace
{

std::vector<TEmbeddedResource>& Table()
{
    // Built on first use, because static initialisers in other objects may register before this
    // one's globals exist.
    static std::vector<TEmbeddedResource> table;
    return table;
}

// Type and name both, without regard to ASCII case.
bool IsNamed(const TEmbeddedResource& resource, std::string_view type, std::string_view name)
{
    return EqualsIgnoringAsciiCase(resource.Type, type) && EqualsIgnoringAsciiCase(resource.Name, name);
}

} // namespace

void RegisterEmbeddedResource(const TEmbeddedResource& resource)
{
    UnregisterEmbeddedResource(resource.Type, resource.Name);
    Table().push_back(resource);
}

void UnregisterEmbeddedResource(std::string_view type, std::string_view name)
{
    auto& t = Table();
    std::erase_if(t, [&](const TEmbeddedResource& r) { return IsNamed(r, type, name); });
}

// The pointer goes stale when the table next changes.
const TEmbeddedResource* FindEmbeddedResource(std::string_view type, std::string_view name)
{
    for (const auto& r : Table())
        if (IsNamed(r, type, name))
            return &r;
    return nullptr;
}
