import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";

export function runtimeLogPath(dataRoot: string): string {
  return join(dataRoot, "Corvanta", "corvanta-runtime.log");
}

/** The runtime log's lines without their time stamps ("" before the first line). */
export function readRuntimeLog(dataRoot: string): string {
  const path = runtimeLogPath(dataRoot);
  return existsSync(path) ? readFileSync(path, "utf8").replace(/^\d+ /gm, "") : "";
}

/** Waits until the runtime log holds `text`; fails with what it does hold. */
export async function waitForRuntimeLog(dataRoot: string, text: string, timeoutMs = 20_000): Promise<string> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const log = readRuntimeLog(dataRoot);
    if (log.includes(text)) return log;
    if (Date.now() > deadline) throw new Error(`runtime log never showed ${JSON.stringify(text)}:\n${log}`);
    await new Promise((done) => setTimeout(done, 100));
  }
}
