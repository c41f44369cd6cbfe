#include "archive/kpResources.h"

#include <algorithm>
#include <vector>

namespace
{

std::vector<TEmbeddedResource>& Table()
{
    static std::vector<TEmbeddedResource> table;
    return table;
}

bool SameName(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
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
    std::erase_if(
        t, [&](const TEmbeddedResource& r) { return SameName(r.Type, type) && SameName(r.Name, name); });
}

const TEmbeddedResource* FindEmbeddedResource(std::string_view type, std::string_view name)
{
    for (const auto& r : Table())
        if (SameName(r.Type, type) && SameName(r.Name, name))
            return &r;
    return nullptr;
}
