#include "platform/capture/PlanarPicture.h"

#include <new>

namespace {
// A cache line: every plane starts where SIMD rows load fastest.
constexpr std::align_val_t kAlignment{64};
}  // namespace

void AlignedFree::operator()(uchar *p) const { ::operator delete[](p, kAlignment); }

std::unique_ptr<uchar[], AlignedFree> PlanarPicture::Allocate(std::size_t bytes) {
    return std::unique_ptr<uchar[], AlignedFree>(static_cast<uchar *>(::operator new[](bytes, kAlignment, std::nothrow)));
}
