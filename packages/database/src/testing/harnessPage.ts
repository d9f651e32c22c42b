import type { HostTransport } from "@corvanta/desktop-shared/platform/shell";

import { DesktopSqlPage } from "../drivers/desktopSqlDriver";

export interface HostCall {
  command: string;
  args: Record<string, unknown>;
}

/**
 * A page over a harness transport; `calls` records what reached the host, in
 * order, unless `record` is false: a long run would keep every argument alive.
 */
export function harnessPage(
  transport: HostTransport,
  { record = true }: { record?: boolean } = {},
): { page: DesktopSqlPage; calls: HostCall[] } {
  const calls: HostCall[] = [];
  const page = new DesktopSqlPage(async (command, args) => {
    if (record) calls.push({ command, args });
    return JSON.parse(await transport.invoke(command, JSON.stringify(args)));
  });
  return { page, calls };
}

/** The SQL of the statements that reached the host. */
export function sqlOf(calls: readonly HostCall[]): string[] {
  return calls.filter((c) => typeof c.args.sql === "string").map((c) => c.args.sql as string);
}

/** An in-memory secret storage for tests, optionally dropping writes. */
export function memorySecrets(initial: Record<string, string> = {}, dropWrites = false) {
  const values = new Map(Object.entries(initial));
  return {
    values,
    get: async (key: string) => values.get(key) ?? null,
    set: async (key: string, value: string) => {
      if (!dropWrites) values.set(key, value);
    },
    remove: async (key: string) => {
      values.delete(key);
    },
    clear: async () => values.clear(),
  };
}
