// The statements a page benchmark sends the host, kept so that
// bench_statement_replay can run the very same ones in-process on the same
// SQLCipher build: the figure beside which the run through the host is read.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

/** One line of the replay's log; only the statements marked `timed` count toward its time. */
export interface LoggedStatement {
  kind: "exec" | "query" | "batch";
  sql: unknown;
  params: unknown;
  timed: boolean;
}

const RECORDED_COMMANDS: Record<string, LoggedStatement["kind"]> = {
  db_exec: "exec",
  db_query: "query",
  db_exec_batch: "batch",
};

/** The statements of the host calls passed to `record`, while `recording` holds. */
export class StatementLog {
  readonly entries: LoggedStatement[] = [];
  recording = true;
  /** Whether the statements recorded now are timed by the replay. */
  timing = false;

  record(command: string, args: { sql?: unknown; params?: unknown }): void {
    const kind = RECORDED_COMMANDS[command];
    if (!this.recording || !kind) return;
    this.entries.push({ kind, sql: args.sql, params: args.params ?? [], timed: this.timing });
  }

  get timedCount(): number {
    return this.entries.filter((entry) => entry.timed).length;
  }
}

/**
 * Runs `entries` on a new store in-process and gives the seconds its timed
 * statements took, or null when no replay was built
 * (CORVANTA_STATEMENT_REPLAY, which `make bench` sets).
 */
export function replayInProcess(entries: readonly LoggedStatement[]): number | null {
  const replay = process.env.CORVANTA_STATEMENT_REPLAY;
  if (!replay) return null;
  const folder = mkdtempSync(join(tmpdir(), "corvanta-replay-"));
  try {
    const file = join(folder, "statements.jsonl");
    writeFileSync(file, entries.map((entry) => JSON.stringify(entry)).join("\n"));
    const output = execFileSync(replay, [file, join(folder, "replay.db")], {
      encoding: "utf8",
      maxBuffer: 1 << 20,
    });
    return (JSON.parse(output) as { seconds: number }).seconds;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
