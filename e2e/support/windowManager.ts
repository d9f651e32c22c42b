import { spawn } from "node:child_process";

export interface WindowManager {
  stop(): Promise<void>;
}

/** Runs openbox on `display`, so windows get focus and placement as on a desktop. */
export async function startWindowManager(display: string): Promise<WindowManager> {
  const child = spawn("openbox", ["--sm-disable"], {
    env: { ...process.env, DISPLAY: display },
    stdio: "ignore",
  });
  await new Promise<void>((ready, fail) => {
    child.once("error", (error) => fail(new Error(`cannot start openbox: ${error.message}`)));
    // openbox announces nothing; it owns the display's window management within a moment.
    setTimeout(ready, 500);
  });
  if (child.exitCode !== null) throw new Error(`openbox exited with ${child.exitCode}`);
  return {
    stop: () =>
      new Promise<void>((done) => {
        if (child.exitCode !== null) return done();
        child.once("exit", () => done());
        child.kill("SIGTERM");
      }),
  };
}
