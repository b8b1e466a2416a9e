#pragma once
// Root may read and write every folder, so a test of what an ordinary user is refused runs, when
// the suite runs as root, in a death-test child that first becomes the unprivileged user nobody.
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace ravnel::testing {

inline bool hasUserNobody() { return ::getpwnam("nobody") != nullptr; }

// Drops every privilege of this process for good, or ends it with status 2.
inline void becomeNobody() {
  const passwd* nobody = ::getpwnam("nobody");
  const group* nogroup = ::getgrnam("nogroup");
  const gid_t gid = nogroup ? nogroup->gr_gid : nobody->pw_gid;
  if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(nobody->pw_uid) != 0 || ::geteuid() == 0) {
    std::fprintf(stderr, "cannot become nobody\n");
    std::_Exit(2);
  }
}

}  // namespace ravnel::testing
