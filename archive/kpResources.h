#pragma once

#include <cstddef>
#include <string_view>

// The program's embedded resources: byte ranges linked into the executable,
// found by type and by name (names compared without regard to ASCII case).
struct TEmbeddedResource {
    std::string_view Type;
    std::string_view Name;
    const unsigned char* Data = nullptr;
    std::size_t Size = 0;
};

// Registers a resource; used from static initialisers of the object that links it in.
void RegisterEmbeddedResource(const TEmbeddedResource& resource);
void UnregisterEmbeddedResource(std::string_view type, std::string_view name);

// nullptr when no resource of that type and name is linked in.
const TEmbeddedResource* FindEmbeddedResource(std::string_view type, std::string_view name);
