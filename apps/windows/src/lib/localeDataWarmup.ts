/**
 * The first date formatter a thread builds loads the locale's calendar data:
 * 100–300 ms on the page's thread, where the start-up settings and the first
 * rows would otherwise pay it. That data is shared by the page's threads, so a
 * worker loads it while the main thread evaluates the start-up modules.
 */
export function warmLocaleDataOffThread(
  spawn: () => Worker = () =>
    new Worker(new URL("./localeDataWarmup.worker.ts", import.meta.url), {
      type: "module",
      name: "locale-warmup",
    }),
): void {
  if (typeof Worker === "undefined") return;
  let worker: Worker;
  try {
    worker = spawn();
  } catch {
    // Without the worker the main thread loads the data itself, as before.
    return;
  }
  const finish = () => {
    worker.removeEventListener("message", finish);
    worker.removeEventListener("error", finish);
    worker.terminate();
  };
  worker.addEventListener("message", finish);
  worker.addEventListener("error", finish);
}
