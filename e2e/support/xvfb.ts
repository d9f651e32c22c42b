import { spawn, type ChildProcess } from "node:child_process";

export interface Display {
  name: string;
  stop(): Promise<void>;
}

/** Starts Xvfb on a display it picks itself; fails with what Xvfb printed. */
export function startXvfb(): Promise<Display> {
  return new Promise((resolve, reject) => {
    let child: ChildProcess;
    try {
      child = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1400x1000x24", "-nolisten", "tcp"], {
        stdio: ["ignore", "ignore", "pipe", "pipe"],
      });
    } catch (error) {
      reject(new Error(`cannot start Xvfb: ${String(error)}`));
      return;
    }
    let stderr = "";
    let announced = "";
    child.stderr?.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
    child.on("error", (error) => reject(new Error(`cannot start Xvfb: ${error.message}`)));
    child.on("exit", (code) => reject(new Error(`Xvfb exited (${code}) before it was ready:\n${stderr}`)));
    const fd = child.stdio[3] as NodeJS.ReadableStream;
    fd.on("data", (chunk: Buffer) => {
      announced += chunk.toString();
      if (!announced.includes("\n")) return;
      const name = `:${announced.trim()}`;
      resolve({
        name,
        stop: () =>
          new Promise<void>((done) => {
            if (child.exitCode !== null) return done();
            child.once("exit", () => done());
            child.kill("SIGTERM");
          }),
      });
    });
  });
}
