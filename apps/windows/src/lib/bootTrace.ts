import { invoke } from "@corvanta/desktop-shared/platform/shell";

let counter = 0;

/**
 * Writes a numbered start-up marker straight to the runtime log, never through
 * the console first: console forwarding would log it twice. Never waits.
 */
export function bootTrace(stage: string): void {
  counter += 1;
  const line = `[boot] ${counter}. ${stage}`;
  const fallback = () => console.info(line);
  try {
    invoke("debug_log", { level: "info", message: line }).catch(fallback);
  } catch {
    fallback();
  }
}
