/*
 * Builds the HTML of the name list pages and writes page files. Each new name goes through
 * CollectedNames::Add, which turns it into a NameLink and adds it to one running links string.
 * ListPage puts that string between kListPageHead and PageTail. PagePath gives the target file,
 * and WritePage stores the bytes through a temporary file renamed into place.
 */
#include "naming/page_texts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace zu::naming {

// The text is a static constexpr, so the returned view stays valid for the whole program and
// callers may keep it.
std::string_view PageTail() {
    static constexpr std::string_view kTail =
        "<body bgcolor=\"#EDF3F6\">\r\n"
        "\n"
        "<body ondragstart=\"window.event.returnValue=false\" "
        "oncontextmenu=\"window.event.returnValue=false\" \r\r\n"
        "onselectstart=\"event.returnValue=false\">\r\n"
        "\r\n"
        "<SCRIPT language=JavaScript>\r\n"
        " var currentpos,timer; \r\n"
        " function initialize() { timer=setInterval(\"scrollwindow()\",150);} \r\n"
        " function sc(){clearInterval(timer);}\r\n"
        " function scrollwindow() {currentpos=document.body.scrollTop;window.scroll(0,++currentpos);"
        "if (currentpos != document.body.scrollTop) sc();} \r\n"
        " document.onmousedown=sc\r\n"
        " document.ondblclick=initialize\r\n"
        " \r\n"
        "</SCRIPT>\r\n"
        "\r\n"
        "\r\n"
        "<body bgcolor=\"#EDF3F6\">\r\n"
        "</body>\r\n"
        "<style> \r\n"
        "body \r\n"
        "{ \r\n"
        "} \r\n"
        "body a \r\n"
        "{text-decoration:none} \r\n"
        "</style>\r\n"
        "</html>\r\n"
        "\r\n"
        "\r\n";
    return kTail;
}

// The reserve is only a lower bound, because each escaped byte grows. For example, "a&b" (3 bytes)
// becomes "a&amp;b" (7 bytes).
std::string EscapeName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (const char ch : name) {
        switch (ch) {
            case '"': out += "&quot;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            default: out += ch;
        }
    }
    return out;
}

std::string NameLink(std::string_view name) {
    static constexpr std::string_view kOpen = "\r\n<a href=\"http://";
    static constexpr std::string_view kMiddle =
        "##\" onfocus=\"javascript:this.blur();\" style=\"background-color: #EDF3F6;  border: 1 solid "
        "\r\r\n#EDF3F6\" target=\"_blank\"  >";
    static constexpr std::string_view kClose = "</a>\r\n\r\n";
    const std::string escaped = EscapeName(name);
    std::string link;
    // The escaped name appears twice, once in the target and once in the visible text, so it is
    // counted twice.
    link.reserve(kOpen.size() + kMiddle.size() + kClose.size() + 2 * escaped.size());
    link.append(kOpen).append(escaped).append(kMiddle).append(escaped).append(kClose);
    return link;
}

bool CollectedNames::Add(const std::string& name) {
    // When the insert fails the name was seen before: nothing is appended, so links_ and names_
    // hold each distinct name once, in first-seen order.
    if (!listed_.insert(name).second) return false;
    links_ += NameLink(name);
    names_.push_back(name);
    return true;
}

std::string ListPage(std::string_view links) {
    std::string page;
    // Reserving the exact total means the three appends never reallocate.
    page.reserve(kListPageHead.size() + links.size() + PageTail().size());
    page.append(kListPageHead).append(links).append(PageTail());
    return page;
}

std::string PagePath(std::string_view runDirectory, std::string_view file) {
    std::string path(runDirectory);
    // No separator is inserted; the leading "/" of the page file constants supplies it.
    path.append(file);
    return path;
}

bool WritePage(const std::string& path, std::string_view text) {
    // A unique temporary name in the same folder, so the rename stays on one
    // file system and two writers never share a temporary file. No fsync: a
    // page is a throw-away view, and the rename alone keeps readers from ever
    // seeing half of one.
    std::string temp = path + ".XXXXXX";
    // mkstemp replaces the X's in temp in place and creates the file exclusively. On failure
    // nothing exists, so there is nothing to unlink.
    const int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = true;
    // write may store fewer bytes than asked, so the loop resumes at done. EINTR is retried, while
    // 0 or any other error stops the loop.
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    // mkstemp creates the file with mode 0600. fchmod sets 0644 directly, without the umask, so
    // the replaced page is readable by others.
    ok = ok && ::fchmod(fd, 0644) == 0;
    // close runs even after a failed write, so the descriptor is always released; its own failure
    // also counts.
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    // On any failure the temporary file is removed. After a successful rename the temporary name
    // no longer exists.
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace zu::naming
