#ifndef PROGRAMINFO_H
#define PROGRAMINFO_H

// The program's name and version: shown in the window title and the About box, and sent to
// and compared by the update check, so they must stay one text each.
namespace ProgramInfo {

inline constexpr const char* title = "Orlith SEG-Y Dravik";
inline constexpr const char* version = "5.5.89";
// The maker's web site, which the tool bar's logo links to (a reserved placeholder until the real one is known).
inline constexpr const char* webSite = "https://tarvel-software.example/";

} // namespace ProgramInfo

#endif // PROGRAMINFO_H
