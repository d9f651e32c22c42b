import { beforeAll, describe, expect, it } from "vitest";

import { hostBridgeModulePath } from "./support/app";
import { startAppSession } from "./support/session";

const session = startAppSession();

interface PageBridge {
  invoke<T>(command: string, args: Record<string, unknown>): Promise<T>;
}

/** The page's own facade, left on the window for the calls below (as text: the test's own imports are rewritten). */
beforeAll(async () => {
  await session.app.page.evaluate(
    `import(${JSON.stringify(hostBridgeModulePath())}).then((bridge) => { window.corvantaTestBridge = bridge; })`,
  );
});

type Case = "long text" | "astral text" | "bytes" | "many rows";

interface RoundTrip {
  /** Whether the page got back exactly what it sent, or the rows it asked for. */
  same: boolean;
  size: number;
}

/**
 * One large call through the page's own bridge facade in the real window; the page makes the
 * value and checks the answer itself, so only the verdict comes back to the test.
 */
function roundTrip(kind: Case, size: number): Promise<RoundTrip> {
  return session.app.page.evaluate(
    async (kind: Case, size: number) => {
      const bridge = (window as unknown as { corvantaTestBridge: PageBridge }).corvantaTestBridge;
      const path = await bridge.invoke<string>("corvanta_data_path", { filename: "bridge-transport.db" });
      await bridge.invoke("db_open", { path });
      const query = <T>(sql: string, params: unknown[]) =>
        bridge.invoke<T[]>("db_query", { path, sql, params });
      if (kind === "long text") {
        // Quotes, a line break and characters past ASCII, which the text path escapes.
        const text = `"é\n€${"x".repeat(size)}😀`;
        const [row] = await query<{ t: string }>("SELECT ? AS t", [text]);
        return { same: row?.t === text, size: row?.t.length ?? 0 };
      }
      if (kind === "astral text") {
        // Only surrogate pairs after a lead of either parity: the parts' cuts fall next to pairs either way.
        const text = "a".repeat(size % 2) + "😀".repeat(Math.floor(size / 2));
        const [row] = await query<{ t: string }>("SELECT ? AS t", [text]);
        return { same: row?.t === text, size: row?.t.length ?? 0 };
      }
      if (kind === "bytes") {
        const bytes = Uint8Array.from({ length: size }, (_, i) => (i * 131) % 256);
        let binary = "";
        for (let at = 0; at < bytes.length; at += 0x8000) {
          binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
        }
        const [row] = await query<{ b: number[]; n: number }>("SELECT ?1 AS b, length(?1) AS n", [
          { __bytes: btoa(binary) },
        ]);
        const same = row?.n === size && row.b.length === size && row.b.every((byte, i) => byte === bytes[i]);
        return { same, size: row?.n ?? 0 };
      }
      const rows = await query<{ i: number; label: string }>(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) SELECT i, 'row ' || i AS label FROM n",
        [size],
      );
      return {
        same: rows.every((row, at) => row.i === at + 1 && row.label === `row ${at + 1}`),
        size: rows.length,
      };
    },
    kind,
    size,
  );
}

describe("large calls through the real window's bridge", () => {
  it.each<[Case, number]>([
    ["long text", 100],
    ["long text", 64 * 1024],
    ["long text", 3 * 1024 * 1024],
    ["astral text", 1_500_000],
    ["astral text", 1_500_001],
    ["bytes", 0],
    ["bytes", 1024 * 1024 + 1],
    ["many rows", 50_000],
  ])("carries %s of %i unchanged both ways", async (kind, size) => {
    const answer = await roundTrip(kind, size);
    expect(answer.same).toBe(true);
    expect(answer.size).toBe(kind === "long text" ? size + 6 : size);
  });

  it("still answers failures as the command's error text", async () => {
    const error = await session.app.page.evaluate(async () => {
      const bridge = (window as unknown as { corvantaTestBridge: PageBridge }).corvantaTestBridge;
      const path = await bridge.invoke<string>("corvanta_data_path", { filename: "bridge-transport.db" });
      await bridge.invoke("db_open", { path });
      return bridge
        .invoke("db_query", { path, sql: "SELECT ? AS b", params: [{ __bytes: "not base64" }] })
        .then(
          () => "answered",
          (reason: unknown) => String(reason),
        );
    });
    expect(error).toMatch(/^invalid base64 in a byte parameter: /);
  });
});
