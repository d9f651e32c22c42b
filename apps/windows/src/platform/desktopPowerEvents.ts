import type { PowerEventPayloads, PowerEvents } from "@corvanta/core/platform/powerEvents";
import { listen } from "@corvanta/desktop-shared/platform/shell";
import { browserPowerEvents } from "@corvanta/web/platform/browserPowerEvents";

export const TERMINATE_EVENT = "terminate";

/**
 * The browser's power events plus the host's "terminate", sent when the
 * application quits: the web engine fires no unload events then.
 */
export function desktopPowerEvents(): PowerEvents {
  const browser = browserPowerEvents();
  return {
    ...browser,
    on(kind, handler) {
      if (kind !== "terminate") return browser.on(kind, handler);
      const onTerminate = handler as (payload: PowerEventPayloads["terminate"]) => void;
      const stopHost = listen(TERMINATE_EVENT, () => onTerminate({}));
      const stopBrowser = browser.on(kind, handler);
      return () => {
        stopHost();
        stopBrowser();
      };
    },
  };
}
