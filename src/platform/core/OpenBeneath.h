#pragma once
// Opens a file under a directory so that no link, not even one changed while the path is being
// walked, can make it open a file outside that directory.
//
// Links are followed while they stay inside: a relative link, or an absolute one that names a
// place under the directory's own resolved path. A link that leads out, an absolute link
// elsewhere and a ".." above the directory fail with EXDEV.
//
// Two walks give the same answers. The kernel's openat2(RESOLVE_BENEATH) walks in one call
// where it exists; it refuses every absolute link, so such a refusal is walked again by hand.
// The walk by hand goes one component at a time from the directory's descriptor with
// O_NOFOLLOW, and reads and resolves each link itself: no name is ever resolved by the kernel
// past a link, so a link flipped between two steps is read as what it has become, and judged.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

enum class BeneathWalk {
    KernelFirst,  ///< openat2 where the kernel has it, by hand otherwise
    ByHand,       ///< component by component (also what KernelFirst falls back to)
};

/// Opens `relative` ('/'-separated, relative) under `directory`.
/// @param[in] flags  open flags for the last component (O_RDONLY, ...); O_CLOEXEC is added.
///                   The last component may be a directory only when `flags` allow it.
/// @return an open descriptor that the caller closes, or -1 with errno set: EXDEV when the path
///         leads out of `directory`, ELOOP after 40 links, else the error of the failing step
int OpenBeneath(const std::filesystem::path& directory, std::string_view relative, int flags,
                BeneathWalk walk = BeneathWalk::KernelFirst);

/// Appends everything `fd` still has to `bytes`. False with errno set when a read fails.
bool ReadAll(int fd, std::string& bytes);

}  // namespace engine
