import type { Database } from "@corvanta/database/database";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const opens: Array<{ resolve: (db: Database) => void; reject: (error: Error) => void }> = [];
vi.mock("@corvanta/database/openMailStore", () => ({
  openWindowsDatabase: () => new Promise<Database>((resolve, reject) => opens.push({ resolve, reject })),
}));

const hostedScope = globalThis as { QWebChannel?: unknown; qt?: unknown };

async function freshModule() {
  vi.resetModules();
  return import("./earlyMailStore");
}

beforeEach(() => {
  opens.length = 0;
  hostedScope.QWebChannel = function QWebChannel() {};
  hostedScope.qt = { webChannelTransport: {} };
});
afterEach(() => {
  delete hostedScope.QWebChannel;
  delete hostedScope.qt;
});

const db = {} as Database;

describe("the mail store opened ahead of the bootstrap", () => {
  it("is the bootstrap's open, taken once; a retried start opens afresh", async () => {
    const { startMailStoreOpenEarly, openMailStoreForBootstrap } = await freshModule();
    startMailStoreOpenEarly();
    startMailStoreOpenEarly();
    expect(opens).toHaveLength(1);
    const taken = openMailStoreForBootstrap();
    expect(opens).toHaveLength(1);
    opens[0]?.resolve(db);
    await expect(taken).resolves.toBe(db);

    void openMailStoreForBootstrap();
    expect(opens).toHaveLength(2);
    startMailStoreOpenEarly();
    expect(opens).toHaveLength(2);
  });

  it("hands a failure to the bootstrap that takes it", async () => {
    const { startMailStoreOpenEarly, openMailStoreForBootstrap } = await freshModule();
    startMailStoreOpenEarly();
    opens[0]?.reject(new Error("key refused"));
    await new Promise((tick) => setTimeout(tick, 0));
    await expect(openMailStoreForBootstrap()).rejects.toThrow("key refused");
  });

  it("opens nothing outside the desktop shell", async () => {
    delete hostedScope.QWebChannel;
    const { startMailStoreOpenEarly } = await freshModule();
    startMailStoreOpenEarly();
    expect(opens).toHaveLength(0);
  });
});
