// The update check and the updater file beside the program.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zu {

// Compares the published version with the program's own and starts the updater
// when they differ; silent at start-up, with a box when the user asked. Where
// the run directory may not be written, a different version is only told
// (interactive check) and the updater is never started.
void CheckForUpdate(bool silent);
// The updater file beside the program. Where the run directory may not be
// written, neither of these two does anything.
// Ends a running updater and deletes its file (a missing file is fine).
void DeleteUpdaterFile();
// Ends a running updater and writes the carried updater program beside the program.
void WriteUpdaterFile();

// The updater's file name in the run directory, and its executable name.
inline constexpr std::string_view kUpdaterFileName = "LiveUpdate";
// Run directory + "/LiveUpdate".
std::string UpdaterFilePath();

// Title of the check's boxes, and the note shown by an interactive check when the
// published version could not be read (no update server configured, the page
// unreachable or without its markers).
inline constexpr std::string_view kUpdateNoteTitle = "温馨提示";
inline constexpr std::string_view kVersionUnknownNote = "无法读取最新发布的版本号，暂时无法检测升级。";
// The note of an interactive check that found a new version but has no
// publisher's key to check it with ("UpdateKey" not configured).
inline constexpr std::string_view kNoUpdateKeyNote = "发现新版本，但没有配置发布者的签名公钥，不能安全升级。";
// The note of an interactive check that finds another version while the
// program folder may not be written (an installed program): the updater cannot
// replace the program file there, so it is not started.
inline constexpr std::string_view kNewerVersionNote = "发现新版本。本软件安装在系统文件夹中，请用系统的软件包管理器升级。";

// Shows one note of the interactive check (GBK title and text). The default is
// an application-modal information box without an owner. Tests install their
// own to read the note; an empty function restores the default.
using UpdateNoteBox = std::function<void(const std::string& title, const std::string& text)>;
void SetUpdateNoteBox(UpdateNoteBox box);

}  // namespace zu
