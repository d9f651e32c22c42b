import { noteRegistration } from "@corvanta/core/platform/serviceRegistry";

import { invoke as invokeHost } from "./shell";
import { consoleLine } from "./consoleLine";

const METHODS = ["log", "warn", "error", "info", "debug"] as const;
type ConsoleMethod = (typeof METHODS)[number];

export interface ConsoleForwardingOptions {
  target?: Pick<Console, ConsoleMethod>;
  invoke?: (command: string, args: Record<string, unknown>) => Promise<unknown>;
}

/**
 * Every console call also goes, redacted, to the host's runtime log, for
 * every user: the log stays on the device. Forwarding never waits and never
 * fails the caller.
 */
export function installConsoleForwarding({
  target = console,
  invoke = invokeHost,
}: ConsoleForwardingOptions = {}): void {
  let forwarding = false;
  const forward = (level: ConsoleMethod, args: readonly unknown[]) => {
    // A console call made while forwarding (by the bridge, say) is not forwarded again.
    if (forwarding) return;
    forwarding = true;
    try {
      invoke("debug_log", { level, message: consoleLine(args) }).catch(() => undefined);
    } catch {
      // Dropped: the console itself already has the line.
    } finally {
      forwarding = false;
    }
  };
  for (const level of METHODS) {
    const previous = target[level].bind(target);
    target[level] = (...args: unknown[]) => {
      previous(...args);
      forward(level, args);
    };
  }
  noteRegistration("installConsoleForwarding");
  forward("info", ["runtime log initialized"]);
}
