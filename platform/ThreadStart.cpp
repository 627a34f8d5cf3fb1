#include "platform/ThreadStart.h"

#include <atomic>
#include <system_error>

namespace platform {

namespace {
// -1: every start allowed; otherwise the number of starts still allowed before a refusal.
std::atomic<int> startsLeft {-1};
} // namespace

void ThreadStart::check()
{
    int left = startsLeft.load();
    while (left >= 0) {
        const int next = left == 0 ? -1 : left - 1;
        if (startsLeft.compare_exchange_weak(left, next)) {
            if (left == 0)
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again),
                    "thread start refused");
            return;
        }
    }
}

void ThreadStart::refuseAfter(int starts)
{
    startsLeft.store(starts < 0 ? -1 : starts);
}

} // namespace platform
