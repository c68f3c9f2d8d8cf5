#include "platform/single_instance.h"

#include <windows.h>

#include <utility>

namespace velmora {

SingleInstanceGuard::SingleInstanceGuard(std::string name) : name_(std::move(name)) {}

SingleInstanceGuard::~SingleInstanceGuard() = default;

struct SingleInstanceGuard::Held {
    HANDLE mutex = nullptr;
    ~Held() {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
};

bool SingleInstanceGuard::Acquire() {
    if (held_) return true;
    const std::wstring wideName(name_.begin(), name_.end());  // the name is ASCII
    // No "Global\" prefix: the name lives in this desktop session's namespace only.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, wideName.c_str());
    if (mutex == nullptr) return false;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {  // another copy holds it
        CloseHandle(mutex);
        return false;
    }
    held_ = std::make_unique<Held>();
    held_->mutex = mutex;
    return true;
}

}  // namespace velmora
