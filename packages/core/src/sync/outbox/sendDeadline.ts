import { AdapterError } from "../../adapters/adapterError";
import type { SyncClock } from "../clock";

/** A send that outlived its deadline: it may still go through, which its row must learn before a retry. */
export interface DetachedSend {
  settled: boolean;
  succeeded: boolean;
}

export function sendTimedOutError(ms: number): AdapterError {
  return new AdapterError("transient", `Send timed out after ${ms}ms (no response from the mail server)`, {
    provider: "outbox",
  });
}

/**
 * The send's outcome, or a transient time-out once `ms` pass first. The send
 * itself goes on: `onDetached` receives its record at the deadline and
 * `onSettled` runs when it finally ends.
 */
export function withSendDeadline(
  send: Promise<void>,
  clock: SyncClock,
  ms: number,
  onDetached: (late: DetachedSend) => void,
  onSettled: () => void,
): Promise<void> {
  return new Promise<void>((resolve, reject) => {
    let timedOut = false;
    const timer = clock.setTimeout(() => {
      timedOut = true;
      const late: DetachedSend = { settled: false, succeeded: false };
      onDetached(late);
      send
        .then(
          () => (late.succeeded = true),
          () => undefined,
        )
        .finally(() => {
          late.settled = true;
          onSettled();
        });
      reject(sendTimedOutError(ms));
    }, ms);
    send.then(
      () => {
        if (timedOut) return;
        clock.clearTimeout(timer);
        resolve();
      },
      (error: unknown) => {
        if (timedOut) return;
        clock.clearTimeout(timer);
        reject(error);
      },
    );
  });
}
