import "./lib/hostConnection";

// The calendar popover's page: the same registrations as the main page, and
// no start-up guards of its own.
import("./registerPlatformServices")
  .then(({ registerPlatformServices }) => registerPlatformServices())
  .catch((error: unknown) => {
    console.error("[menubar] platform services failed to register:", error);
  });
