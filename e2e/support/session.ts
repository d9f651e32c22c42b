import { rmSync } from "node:fs";

import { afterAll, beforeAll } from "vitest";

import { launchApp, newDataRoot, type RunningApp } from "./app";
import { startXvfb, type Display } from "./xvfb";

/** One display, one data folder and the application running on them, for a test file. */
export interface AppSession {
  display: Display;
  dataRoot: string;
  app: RunningApp;
  /** Starts the application again on the same display and data, after it ended. */
  relaunch(): Promise<RunningApp>;
}

/** Starts the session before the file's tests and ends it after them. */
export function startAppSession(): AppSession {
  const session = {} as AppSession;
  session.relaunch = async () => (session.app = await launchApp(session.display.name, session.dataRoot));
  beforeAll(async () => {
    session.display = await startXvfb();
    session.dataRoot = newDataRoot();
    await session.relaunch();
  });
  afterAll(async () => {
    await session.app?.stop();
    await session.display?.stop();
    if (session.dataRoot) rmSync(session.dataRoot, { recursive: true, force: true });
  });
  return session;
}
