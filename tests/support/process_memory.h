// The memory a program holds: its own resident size and that of every process
// below it (the web engine's helper processes), read from /proc.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zu::test {

struct ProcessMemory {
    std::string name;  // the command's name, as /proc/PID/comm gives it
    pid_t pid = 0;
    long rssKb = 0;  // resident set
    long pssKb = 0;  // proportional share: shared pages split among their users
};

namespace memory_detail {

inline long FieldKb(const std::string& file, const std::string& field) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) {
            std::istringstream values(line.substr(field.size()));
            long kb = 0;
            values >> kb;
            return kb;
        }
    }
    return 0;
}

inline pid_t ParentOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // "pid (comm) state ppid ...": the name may hold blanks and brackets.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

}  // namespace memory_detail

inline ProcessMemory MemoryOf(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid);
    ProcessMemory m;
    m.pid = pid;
    std::ifstream comm(dir + "/comm");
    std::getline(comm, m.name);
    m.rssKb = memory_detail::FieldKb(dir + "/status", "VmRSS:");
    m.pssKb = memory_detail::FieldKb(dir + "/smaps_rollup", "Pss:");
    return m;
}

// `root` first, then every process below it, at any depth, but for `skip`
// and what is below it.
inline std::vector<ProcessMemory> MemoryOfTree(pid_t root, pid_t skip = 0) {
    std::map<pid_t, pid_t> parents;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
            if (pid > 0) parents[pid] = memory_detail::ParentOf(pid);
        }
        closedir(proc);
    }
    std::vector<ProcessMemory> out{MemoryOf(root)};
    std::vector<pid_t> below{root};
    for (std::size_t i = 0; i < below.size(); ++i) {
        for (const auto& [pid, parent] : parents) {
            if (parent != below[i] || pid == skip) continue;
            below.push_back(pid);
            out.push_back(MemoryOf(pid));
        }
    }
    return out;
}

// "program 120.3 MB, 3 helper processes 210.5 MB (QtWebEngineProcess 3),
// together 330.8 MB resident, 250.1 MB proportional".
inline std::string DescribeMemory(const std::vector<ProcessMemory>& tree) {
    if (tree.empty()) return "nothing";
    long helpersRss = 0, rss = 0, pss = 0;
    std::map<std::string, int> names;
    for (std::size_t i = 0; i < tree.size(); ++i) {
        rss += tree[i].rssKb;
        pss += tree[i].pssKb;
        if (i == 0) continue;
        helpersRss += tree[i].rssKb;
        ++names[tree[i].name];
    }
    std::string kinds;
    for (const auto& [name, n] : names) kinds += (kinds.empty() ? "" : ", ") + name + " " + std::to_string(n);
    char line[512];
    std::snprintf(line, sizeof line,
                  "program %.1f MB, %zu helper processes %.1f MB (%s); together %.1f MB resident, %.1f MB "
                  "proportional",
                  tree[0].rssKb / 1024.0, tree.size() - 1, helpersRss / 1024.0, kinds.c_str(), rss / 1024.0,
                  pss / 1024.0);
    return line;
}

}  // namespace zu::test
