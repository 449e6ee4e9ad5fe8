#pragma once

// Names on the desktop message channel (the D-Bus session bus). Each partner
// owns a service; the interface name is the service name.
namespace trekora::hosts::bus {

inline constexpr char kArcViewService[] = "net.trekora.ArcView";
inline constexpr char kArcViewPath[] = "/System";
inline constexpr char kArcViewMethod[] = "Execute";

inline constexpr char kLandviewService[] = "net.trekora.Landview";
inline constexpr char kLandviewPath[] = "/WhereForm";
inline constexpr char kLandviewMethod[] = "Poke";
// The item Landview takes the program's messages in.
inline constexpr char kLandviewItem[] = "FromGarminText";

inline constexpr char kArcExplorerService[] = "net.trekora.ArcExplorer";
inline constexpr char kArcExplorerPath[] = "/Layer";
inline constexpr char kArcExplorerMethod[] = "Add";

// The program's own service: Landview (or a script) pokes commands into the
// item "FromDDE" of /frmshape.
inline constexpr char kTrekoraService[] = "net.trekora.Trekora";
inline constexpr char kTrekoraPath[] = "/frmshape";
inline constexpr char kTrekoraMethod[] = "Poke";
inline constexpr char kCommandItem[] = "FromDDE";
inline constexpr char kExchangeFolderProperty[] = "ExchangeFolder";

// A call a partner has not answered after this long counts as not taken.
inline constexpr int kCallTimeoutMs = 5000;
// Longer texts than this are not commands; they are refused unread.
inline constexpr int kMaxTextLength = 64 * 1024;

} // namespace trekora::hosts::bus
