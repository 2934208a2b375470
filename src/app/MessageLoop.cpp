// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MessageLoop.h"

#include "platform/clock.h"
#include "platform/platform.h"

namespace pv {
namespace {

Window* gIdleTarget = nullptr;
IdleSchedule* gIdleSchedule = nullptr;

// Lets the processor rest until a message is waiting, `wake` (when there is one) is set, or
// `timeoutMs` has passed.
void Rest(DWORD timeoutMs, HANDLE wake = nullptr) {
  const DWORD count = wake != nullptr ? 1 : 0;
  platform::MsgWaitForMultipleObjects(count, count != 0 ? &wake : nullptr, platform::FALSE,
                                      timeoutMs, platform::QS_ALLINPUT);
}

// After an idle call that ran no frame: rest until the next one is due, or until a message
// when nothing is due. The due time is compared by signed difference, so a clock that wraps
// between now and then still gives the right wait.
void RestUntilDue() {
  if (gIdleSchedule == nullptr) {
    return;
  }
  const std::optional<uint32_t> due = gIdleSchedule->NextIdleDue();
  const HANDLE wake = gIdleSchedule->IdleWakeEvent();
  if (!due) {
    Rest(platform::INFINITE, wake);
    return;
  }
  const int32_t left = static_cast<int32_t>(*due - platform::timeGetTime());
  if (left > 0) {
    Rest(static_cast<DWORD>(left), wake);
  }
}

}  // namespace

void SetIdleTarget(Window* target) {
  gIdleTarget = target;
  gIdleSchedule = dynamic_cast<IdleSchedule*>(target);
}

Window* IdleTarget() {
  return gIdleTarget;
}

int RunMessageLoop() {
  platform::MSG msg;
  while (true) {
    if (platform::PeekMessageA(&msg, nullptr, 0, 0, platform::PM_NOREMOVE)) {
      const platform::BOOL got = platform::GetMessageA(&msg, nullptr, 0, 0);
      if (got == 0) {
        return 0;
      }
      if (got > 0) {
        platform::TranslateMessage(&msg);
        platform::DispatchMessageA(&msg);
      }
      continue;
    }
    if (gIdleTarget == nullptr) {
      Rest(platform::INFINITE);
      continue;
    }
    if (!gIdleTarget->OnIdle()) {
      RestUntilDue();
    }
  }
}

}  // namespace pv
