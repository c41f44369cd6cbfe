/*
 * Exposes the linked-in archive as the bytes between its two symbols, or an empty span when built
 * without it.
 */
#include "data/GeneOntology.h"

#ifdef TAVRO_HAVE_GO_ANNOTATION
extern "C" const unsigned char tavro_go_zip_begin[];
extern "C" const unsigned char tavro_go_zip_end[];

std::span<const std::uint8_t> EmbeddedGeneOntologyArchive()
{
    return {tavro_go_zip_begin, std::size_t(tavro_go_zip_end - tavro_go_zip_begin)};
}
#else
std::span<const std::uint8_t> EmbeddedGeneOntologyArchive()
{
    return {};
}
#endif
