#pragma once

#include <memory>
#include <string>

namespace velmora {

/** The guard's name: one windowed copy per desktop session holds it. */
inline constexpr char kSingleInstanceName[] = "Velmoralist_to_csv";

/**
 * Held by the windowed program for its whole life so that a second copy in the same desktop
 * session ends at once. Windows: a named mutex in the session's local namespace. Elsewhere: an
 * exclusive lock on a file of that name in the user's runtime folder (XDG_RUNTIME_DIR, else a
 * private folder "velmora-<uid>" under TMPDIR or /tmp). The system drops either when the process
 * ends, also by a crash, so a crashed copy blocks no later start.
 */
class SingleInstanceGuard {
  public:
    explicit SingleInstanceGuard(std::string name);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    /** True when this process holds the guard (now or already); false when another copy holds
     * it or no lock could be made safely. */
    bool Acquire();

  private:
    struct Held;

    std::string name_;
    std::unique_ptr<Held> held_;
};

}  // namespace velmora
