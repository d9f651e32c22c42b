import { quietSlot } from "../../platform/serviceRegistry";
import type { EnvelopePriority } from "../backfill/backfillTask";
import type { SyncClock } from "../clock";
import { ENVELOPE_TASK_SIZE } from "./folderIdSync";

export const VIEWPORT_DEBOUNCE_MS = 100;

export interface HydrationCoordinatorDeps {
  /** Of these ids, those whose envelope is stored: one query per dispatch. */
  listExistingIds: (accountId: string, ids: readonly string[]) => Promise<Set<string>>;
  enqueue: (accountId: string, ids: string[], priority: EnvelopePriority) => void;
  clock: SyncClock;
}

export interface ViewportRequest {
  accountId: string;
  visibleIds: readonly string[];
  lookaheadIds: readonly string[];
}

interface Pending {
  visible: string[];
  lookahead: string[];
  timer: unknown;
}

const union = (a: readonly string[], b: readonly string[]) => [...new Set([...a, ...b])];

/**
 * Asks for the envelopes of placeholder rows as they scroll into view:
 * requests are merged and debounced per account, checked against the store,
 * and sent as envelope tasks of at most 100 ids, the visible ones first.
 */
export class HydrationCoordinator {
  private readonly inFlight = new Map<string, Set<string>>();
  private readonly pending = new Map<string, Pending>();

  constructor(private readonly deps: HydrationCoordinatorDeps) {}

  requestVisible(request: ViewportRequest): void {
    const { accountId, visibleIds, lookaheadIds } = request;
    if (visibleIds.length === 0 && lookaheadIds.length === 0) return;
    const before = this.pending.get(accountId);
    if (before) this.deps.clock.clearTimeout(before.timer);
    const merged: Pending = {
      visible: union(before?.visible ?? [], visibleIds),
      lookahead: union(before?.lookahead ?? [], lookaheadIds),
      timer: null,
    };
    merged.timer = this.deps.clock.setTimeout(() => {
      this.pending.delete(accountId);
      void this.dispatch(accountId, merged.visible, merged.lookahead);
    }, VIEWPORT_DEBOUNCE_MS);
    this.pending.set(accountId, merged);
  }

  /** The user tapped a placeholder: no debounce. */
  requestTap(request: { accountId: string; emailId: string }): Promise<void> {
    return this.dispatch(request.accountId, [request.emailId], []);
  }

  /** The ids may be asked for again, as when a row scrolls away and back. */
  markHydrated(accountId: string, ids: readonly string[]): void {
    const flying = this.inFlight.get(accountId);
    if (!flying) return;
    for (const id of ids) flying.delete(id);
  }

  dispose(): void {
    for (const pending of this.pending.values()) this.deps.clock.clearTimeout(pending.timer);
    this.pending.clear();
  }

  private async dispatch(accountId: string, visible: readonly string[], lookahead: readonly string[]) {
    const flying = this.inFlight.get(accountId) ?? new Set<string>();
    this.inFlight.set(accountId, flying);
    const candidates = union(visible, lookahead).filter((id) => !flying.has(id));
    if (candidates.length === 0) return;
    const stored = await this.deps.listExistingIds(accountId, candidates);
    const wanted = candidates.filter((id) => !stored.has(id) && !flying.has(id));
    if (wanted.length === 0) return;
    for (const id of wanted) flying.add(id);
    for (let i = 0; i < wanted.length; i += ENVELOPE_TASK_SIZE)
      this.deps.enqueue(
        accountId,
        wanted.slice(i, i + ENVELOPE_TASK_SIZE),
        i === 0 ? "visible" : "lookahead",
      );
  }
}

const coordinators = quietSlot<HydrationCoordinator | null>("registerHydrationCoordinator", null);
export const registerHydrationCoordinator = coordinators.register;
export const getHydrationCoordinator = coordinators.get;
