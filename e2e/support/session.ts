import { rmSync } from "node:fs";

import { afterAll, beforeAll } from "vitest";

import { newDataRoot, type RunningApp } from "./app";
import { launchAppOnBus } from "./dbusSession";
import { startSecretService, type SecretServiceSession } from "./secretService";
import { startXvfb, type Display } from "./xvfb";

/** One display, one data folder and the application running on them, for a test file. */
export interface AppSession {
  display: Display;
  dataRoot: string;
  app: RunningApp;
  /** Starts the application again on the same display and data, after it ended. */
  relaunch(): Promise<RunningApp>;
}

/**
 * Starts the session before the file's tests and ends it after them. The application runs on a
 * private session bus with an unlocked Secret Service, as on a logged-in desktop, so its start-up
 * finds the credential store at once instead of waiting for one that never answers. `env` adds to
 * the application's environment at each launch (read then, so an earlier hook may prepare it).
 */
export function startAppSession(options: { env?: () => NodeJS.ProcessEnv } = {}): AppSession {
  const session = {} as AppSession;
  let secrets: SecretServiceSession | undefined;
  session.relaunch = async () => {
    if (!secrets) throw new Error("the session's Secret Service has not started");
    const env = options.env?.() ?? {};
    return (session.app = await launchAppOnBus(session.display.name, session.dataRoot, secrets.bus, env));
  };
  beforeAll(async () => {
    [session.display, secrets] = await Promise.all([startXvfb(), startSecretService()]);
    session.dataRoot = newDataRoot();
    await session.relaunch();
  });
  afterAll(async () => {
    await session.app?.stop();
    await session.display?.stop();
    await secrets?.stop();
    if (session.dataRoot) rmSync(session.dataRoot, { recursive: true, force: true });
  });
  return session;
}
