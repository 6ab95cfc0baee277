#pragma once
// The file operations of this thread are checked as the user "nobody" while it lives (root passes
// every permission; a changed file-system user drops root's file capabilities too), for tests of
// what an ordinary user meets: a folder that takes no new file, a file it may not read.

#include <pwd.h>
#include <sys/fsuid.h>

struct FilesAsNobody {
    FilesAsNobody() {
        const passwd* pw = ::getpwnam("nobody");
        uid = pw ? pw->pw_uid : 65534;
        gid = pw ? pw->pw_gid : 65534;
        ::setfsgid(gid);
        ::setfsuid(uid);
    }
    ~FilesAsNobody() {
        ::setfsuid(0);
        ::setfsgid(0);
    }
    FilesAsNobody(const FilesAsNobody&) = delete;
    FilesAsNobody& operator=(const FilesAsNobody&) = delete;
    uid_t uid;
    gid_t gid;
};
