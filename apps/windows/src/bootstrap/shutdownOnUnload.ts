import { getShutdownBarrier, PAGE_UNLOAD_SHUTDOWN_MS } from "@corvanta/app-shell/startup/shutdownBarrier";
import { getPowerEvents } from "@corvanta/core/platform/powerEvents";
import { invoke } from "@corvanta/desktop-shared/platform/shell";

let armed = false;

/**
 * The page's work gets its ordered two seconds whenever the page goes away:
 * on unload, and when the application quits, after which the host is told
 * it may exit.
 */
export function armShutdownOnUnload(scope: Window = window): void {
  if (armed) return;
  armed = true;
  const shutdown = () => getShutdownBarrier().shutdown(PAGE_UNLOAD_SHUTDOWN_MS);
  scope.addEventListener("beforeunload", () => void shutdown());
  scope.addEventListener("pagehide", () => void shutdown());
  getPowerEvents().on("terminate", () => {
    void shutdown().then(() => invoke("shutdown_drained").catch(() => undefined));
  });
}
