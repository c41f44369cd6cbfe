#include "archive/kpResources.h"

#ifdef TAVRO_HAVE_DATASET
extern "C" const unsigned char tavro_dataset_zip_begin[];
extern "C" const unsigned char tavro_dataset_zip_end[];

namespace
{
// Stored as "DATASET" of type "Z"; lookups ignore case.
const bool registered = [] {
    RegisterEmbeddedResource({"Z", "DATASET", tavro_dataset_zip_begin,
                              std::size_t(tavro_dataset_zip_end - tavro_dataset_zip_begin)});
    return true;
}();
} // namespace
#endif
