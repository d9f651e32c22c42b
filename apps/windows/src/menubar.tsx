import "./lib/hostConnection";

// The calendar popover's page: the same registrations as the main page, then
// its own small bootstrap over the main window's store; no start-up guards.
import("./registerPlatformServices")
  .then(async ({ registerPlatformServices }) => {
    registerPlatformServices();
    const { bootstrapWindowsMenubar } = await import("./bootstrap/bootstrapWindowsMenubar");
    await bootstrapWindowsMenubar();
  })
  .catch((error: unknown) => {
    console.error("[menubar] start-up failed:", error);
  });
