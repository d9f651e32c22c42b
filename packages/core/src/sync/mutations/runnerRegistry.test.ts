import { afterEach, describe, expect, it, vi } from "vitest";

import { resetLogSink, setLogSink } from "../../observability/logger";
import { runMarkRead, runMarkReadBulk, runTrashEmail } from "./entryPoints";
import type { MutationRunnerLike } from "./mutation";
import {
  getMutationRunner,
  hasMutationRunner,
  onMutationRunnerRegistered,
  registerMutationRunner,
  resetMutationRunnerRegistry,
} from "./runnerRegistry";

const fakeRunner = (): MutationRunnerLike => ({
  run: vi.fn(() => Promise.resolve({ journalId: "j", linkage: { kind: "pending_action" as const, id: 1 } })),
});

afterEach(() => {
  resetMutationRunnerRegistry();
  resetLogSink();
});

describe("the mutation runner registry", () => {
  it("tells start-up it forgot the runner, and the entry points name the kind they could not run", async () => {
    expect(hasMutationRunner()).toBe(false);
    expect(() => getMutationRunner()).toThrow(
      "MutationRunner has not been registered. Did bootstrap forget to call registerMutationRunner()?",
    );
    await expect(runMarkRead({ accountId: "a1", emailId: "m1", isRead: true })).rejects.toThrow(
      "[internalGate] MutationRunner singleton not registered (mutation kind: mark_read). Call registerMutationRunner() in bootstrap before invoking runX(...).",
    );
  });

  it("hands the runner to callbacks queued before it, once, and to later ones at once; a throwing one is logged", () => {
    const logged: string[] = [];
    setLogSink((_level, _namespace, message) => logged.push(message));
    const early = vi.fn();
    const cancelled = vi.fn();
    onMutationRunnerRegistered(() => {
      throw new Error("boom");
    });
    onMutationRunnerRegistered(early);
    onMutationRunnerRegistered(cancelled)();
    const first = fakeRunner();
    registerMutationRunner(first);
    registerMutationRunner(fakeRunner());
    expect(early).toHaveBeenCalledTimes(1);
    expect(early).toHaveBeenCalledWith(first);
    expect(cancelled).not.toHaveBeenCalled();
    expect(logged).toContain("[mutationRunner] onRegistered callback threw:");
    const late = vi.fn();
    onMutationRunnerRegistered(late);
    expect(late).toHaveBeenCalledWith(getMutationRunner());
  });

  it("runs nothing for an empty bulk change or a trash of trashed mail on a provider that cannot purge", async () => {
    const runner = fakeRunner();
    registerMutationRunner(runner);
    expect(await runMarkReadBulk({ accountId: "a1", emailIds: [], isRead: true })).toBeNull();
    const trashed = { accountId: "a1", emailId: "m1", fromMailboxIds: ["Trash"], trashMailboxId: "Trash" };
    expect(await runTrashEmail({ ...trashed, provider: "tuta" })).toBeNull();
    expect(runner.run).not.toHaveBeenCalled();
    await runTrashEmail({ ...trashed, provider: "imap" });
    expect(runner.run).toHaveBeenCalledWith(expect.objectContaining({ kind: "permanent_delete" }), {
      accountId: "a1",
      emailId: "m1",
    });
  });
});
