import { registerComposePane } from "@corvanta/app-shell/screens/Inbox/Compose/registerComposePane";
import { useInboxStore } from "@corvanta/app-shell/stores/inboxStore";
import { listen } from "@corvanta/desktop-shared/platform/shell";

/** The compose pane, opened by the tray's "Compose" and by a second launch with "--compose". */
export function registerCompose(): void {
  registerComposePane();
  listen("tray-compose", () => useInboxStore.getState().openCompose());
}
