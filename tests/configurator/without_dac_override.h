// Permission checks that hold also for root: while the object lives, the
// calling thread does without the capability that lets a privileged user
// write into folders without write permission (CAP_DAC_OVERRIDE). Nothing
// changes for an unprivileged user, who has no such capability.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zor_test {

class WithoutDacOverride {
public:
    WithoutDacOverride() {
        if (syscall(SYS_capget, &header_, data_) == 0 && (data_[0].effective & kDacOverride) != 0) {
            __user_cap_data_struct reduced[2] = {data_[0], data_[1]};
            reduced[0].effective &= ~kDacOverride;
            dropped_ = syscall(SYS_capset, &header_, reduced) == 0;
        }
    }
    ~WithoutDacOverride() {
        if (dropped_) {
            syscall(SYS_capset, &header_, data_);
        }
    }
    WithoutDacOverride(const WithoutDacOverride&) = delete;
    WithoutDacOverride& operator=(const WithoutDacOverride&) = delete;

private:
    static constexpr unsigned kDacOverride = 1u << CAP_DAC_OVERRIDE;
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data_[2] = {};
    bool dropped_ = false;
};

} // namespace zor_test
