#pragma once
// The file operations of this thread are checked as another user while it lives (root passes
// every permission; a changed file-system user drops root's file capabilities too), for tests of
// what an ordinary user meets: a folder that takes no new file, a file it may not read, another
// user's file in a shared folder.

#include <pwd.h>
#include <sys/fsuid.h>

struct FilesAs {
    FilesAs(uid_t user, gid_t group) : uid(user), gid(group) {
        ::setfsgid(gid);
        ::setfsuid(uid);
    }
    ~FilesAs() {
        ::setfsuid(0);
        ::setfsgid(0);
    }
    FilesAs(const FilesAs&) = delete;
    FilesAs& operator=(const FilesAs&) = delete;
    uid_t uid;
    gid_t gid;
};

// As the user "nobody".
struct FilesAsNobody : FilesAs {
    FilesAsNobody() : FilesAs(Nobody() ? Nobody()->pw_uid : 65534, Nobody() ? Nobody()->pw_gid : 65534) {}
    static const passwd* Nobody() { return ::getpwnam("nobody"); }
};
