import { createLogger } from "../../observability/logger";
import type { MutationRunnerLike } from "./mutation";

const log = createLogger("corvanta.sync");

let runner: MutationRunnerLike | undefined;
const waiting = new Set<(runner: MutationRunnerLike) => void>();

/** Replaces any earlier runner, then hands it to everyone who waited for one. */
export function registerMutationRunner(next: MutationRunnerLike): void {
  runner = next;
  for (const callback of [...waiting]) {
    waiting.delete(callback);
    try {
      callback(next);
    } catch (error) {
      log.error("[mutationRunner] onRegistered callback threw:", error);
    }
  }
}

/** Runs `callback` now when a runner exists, else once at its registration. */
export function onMutationRunnerRegistered(callback: (runner: MutationRunnerLike) => void): () => void {
  if (runner) {
    callback(runner);
    return () => undefined;
  }
  waiting.add(callback);
  return () => waiting.delete(callback);
}

export function getMutationRunner(): MutationRunnerLike {
  if (!runner) {
    throw new Error(
      "MutationRunner has not been registered. Did bootstrap forget to call registerMutationRunner()?",
    );
  }
  return runner;
}

export function hasMutationRunner(): boolean {
  return runner !== undefined;
}

/** Tests only: back to the state of a fresh page. */
export function resetMutationRunnerRegistry(): void {
  runner = undefined;
  waiting.clear();
}
