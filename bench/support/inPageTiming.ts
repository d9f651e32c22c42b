import type { Page } from "puppeteer-core";

/** One timed interaction in the page: its time, the frames over 16 ms and the long tasks meanwhile. */
export interface Timed {
  ms: number;
  framesOver16: number;
  /** The longest frame after the first, which the interaction's own start shares with what came before. */
  longestFrameMs: number;
  longTasks: number;
}

/**
 * Times from the next key press (`act` empty, with `noteKeyDowns` installed),
 * or from running `act` in the page, to the first frame painted after `done`
 * (an expression) holds, counting the frames over 16 ms and the long tasks
 * meanwhile. `describe` (an expression) says what the page shows when it never does.
 */
export function timeInPage(page: Page, act: string, done: string, describe = '""'): Promise<Timed> {
  return page.evaluate(
    (actBody: string, doneBody: string, describeBody: string) =>
      new Promise<Timed>((resolve, reject) => {
        const check = new Function(`return (${doneBody});`) as () => boolean;
        const shown = new Function(`return (${describeBody});`) as () => string;
        const tasks: number[] = [];
        const observer = new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) tasks.push(entry.duration);
        });
        observer.observe({ entryTypes: ["longtask"] });
        const frames: number[] = [];
        let started = 0;
        let last = 0;
        const tick = (now: number) => {
          frames.push(now - last);
          last = now;
          if (check()) {
            observer.disconnect();
            const timedFrames = frames.slice(1);
            resolve({
              ms: now - started,
              framesOver16: timedFrames.filter((ms) => ms > 16.7).length,
              longestFrameMs: Math.max(0, ...timedFrames),
              longTasks: tasks.length,
            });
            return;
          }
          if (now - started > 10_000) {
            observer.disconnect();
            reject(new Error(`never finished: ${doneBody}; ${shown()}`));
            return;
          }
          requestAnimationFrame(tick);
        };
        const begin = (at: number) => {
          started = at;
          last = at;
          requestAnimationFrame(tick);
        };
        if (actBody) {
          begin(performance.now());
          (new Function(actBody) as () => void)();
        } else {
          // The key went down before this ran; the listener of noteKeyDowns noted when.
          begin((window as { lastKeyDownAt?: number }).lastKeyDownAt ?? performance.now());
        }
      }),
    act,
    done,
    describe,
  );
}

/** Notes each key-down's time in the page, for `timeInPage` timed from a key press. */
export async function noteKeyDowns(page: Page): Promise<void> {
  await page.evaluate(() =>
    window.addEventListener(
      "keydown",
      (event) => ((window as { lastKeyDownAt?: number }).lastKeyDownAt = event.timeStamp),
      { capture: true },
    ),
  );
}

/** Presses `key` as the user does, timed in the page from its key-down. */
export async function timeKeyPress(page: Page, key: string, done: string, describe?: string): Promise<Timed> {
  await page.keyboard.press(key as never);
  return timeInPage(page, "", done, describe);
}

/** Median, p95, and the frames over 16 ms and long tasks over all samples. */
export function summary(samples: readonly Timed[]) {
  const sorted = samples.map((s) => s.ms).sort((a, b) => a - b);
  const at = (q: number) =>
    Math.round(sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0);
  return {
    medianMs: at(0.5),
    p95Ms: at(0.95),
    framesOver16ms: samples.reduce((sum, s) => sum + s.framesOver16, 0),
    longestFrameMs: Number(Math.max(0, ...samples.map((s) => s.longestFrameMs)).toFixed(1)),
    longTasks: samples.reduce((sum, s) => sum + s.longTasks, 0),
  };
}
