import { IMAPAdapter, type IdleClient, IdleLoop, type IdleLoopOptions } from "@corvanta/core/adapters/imap";
import { createLogger } from "@corvanta/core/observability/logger";
import type { PowerEvents } from "@corvanta/core/platform/powerEvents";

const log = createLogger("corvanta.imapIdle");

/** Failed IDLE connections in a row after which an account is left to the poller for the session. */
export const IMAP_IDLE_CIRCUIT_THRESHOLD = 3;
export const IMAP_IDLE_RESUME_DELAY_MS = 10_000;

export interface ImapIdleAccount {
  id: string;
  email: string;
  provider: string;
  locked: boolean;
  /** The account's mail adapter; only an IMAP adapter gets a loop. */
  adapter: object | null;
}

/** The loop as the controller drives it. */
export interface IdleLoopHandle {
  start(): void;
  stop(): void;
}

export interface ImapIdleDeps {
  power: Pick<PowerEvents, "on">;
  /** Asks the sync engine for one pull of the account. */
  pullChanges(accountId: string): unknown;
  /** The inbox store's push-disabled flag: true hands the account to the periodic poller. */
  setPushDisabled(accountId: string, disabled: boolean): void;
  /** Present once the folder-id walk is registered. */
  refreshTrackedFolderIds?(accountId: string): unknown;
  createLoop?(options: IdleLoopOptions): IdleLoopHandle;
}

interface Circuit {
  adapter: IMAPAdapter;
  failures: number;
  disabled: boolean;
}

// Kept at module level: remounting the hook must not reset an open circuit.
const circuits = new Map<string, Circuit>();

function idleAdapterOf(account: ImapIdleAccount): IMAPAdapter | null {
  if (account.provider !== "imap" || account.locked) return null;
  return account.adapter instanceof IMAPAdapter ? account.adapter : null;
}

/**
 * One IDLE loop on INBOX per IMAP account; a change asks the engine to pull.
 * Paused while the device sleeps or is offline; an account whose IDLE keeps
 * failing falls back to the poller until its adapter is replaced.
 */
export class ImapIdleController {
  private readonly loops = new Map<string, IdleLoopHandle>();
  private accounts: ImapIdleAccount[] = [];
  private paused = false;
  private resumeTimer: ReturnType<typeof setTimeout> | undefined;
  private readonly unsubscribe: Array<() => void>;

  constructor(private readonly deps: ImapIdleDeps) {
    const pause = (): void => this.pause();
    const resume = (): void => this.scheduleResume();
    this.unsubscribe = [
      deps.power.on("suspend", pause),
      deps.power.on("offline", pause),
      deps.power.on("resume", resume),
      deps.power.on("online", resume),
    ];
  }

  /** The current accounts; loops follow them. */
  setAccounts(accounts: readonly ImapIdleAccount[]): void {
    this.accounts = [...accounts];
    this.reconcile();
  }

  dispose(): void {
    clearTimeout(this.resumeTimer);
    for (const off of this.unsubscribe) off();
    this.stopAll();
  }

  private pause(): void {
    clearTimeout(this.resumeTimer);
    this.resumeTimer = undefined;
    this.paused = true;
    this.stopAll();
  }

  private scheduleResume(): void {
    clearTimeout(this.resumeTimer);
    this.resumeTimer = setTimeout(() => {
      this.resumeTimer = undefined;
      this.paused = false;
      this.reconcile();
    }, IMAP_IDLE_RESUME_DELAY_MS);
  }

  private stopAll(): void {
    for (const loop of this.loops.values()) loop.stop();
    this.loops.clear();
  }

  private reconcile(): void {
    const wanted = new Map<string, { account: ImapIdleAccount; adapter: IMAPAdapter }>();
    for (const account of this.accounts) {
      const adapter = idleAdapterOf(account);
      if (adapter) wanted.set(account.id, { account, adapter });
    }
    for (const [id, loop] of this.loops) {
      if (!wanted.has(id)) {
        loop.stop();
        this.loops.delete(id);
      }
    }
    if (this.paused) return;
    for (const [id, { account, adapter }] of wanted) {
      if (this.loops.has(id)) continue;
      let circuit = circuits.get(id);
      if (!circuit || circuit.adapter !== adapter) {
        circuit = { adapter, failures: 0, disabled: false };
        circuits.set(id, circuit);
      }
      if (circuit.disabled) continue;
      const loop = (this.deps.createLoop ?? ((options) => new IdleLoop(options)))({
        accountId: id,
        mailbox: "INBOX",
        connect: () => this.connect(account, adapter, circuit),
        onChange: () => this.changed(id, circuit),
      });
      this.loops.set(id, loop);
      loop.start();
    }
  }

  /** Counts failed connections: the third in a row opens the account's circuit. */
  private async connect(
    account: ImapIdleAccount,
    adapter: IMAPAdapter,
    circuit: Circuit,
  ): Promise<IdleClient> {
    try {
      const client = await adapter.createIdleClient("INBOX");
      circuit.failures = 0;
      return client;
    } catch (error) {
      circuit.failures += 1;
      if (circuit.failures >= IMAP_IDLE_CIRCUIT_THRESHOLD) this.openCircuit(account, circuit);
      else log.info(`outage ${circuit.failures}/${IMAP_IDLE_CIRCUIT_THRESHOLD} for ${account.email}`);
      throw error;
    }
  }

  private openCircuit(account: ImapIdleAccount, circuit: Circuit): void {
    circuit.disabled = true;
    this.deps.setPushDisabled(account.id, true);
    this.loops.get(account.id)?.stop();
    this.loops.delete(account.id);
    log.warn(`circuit open for ${account.email} after ${circuit.failures} outages; poller only this session`);
  }

  private changed(accountId: string, circuit: Circuit): void {
    circuit.failures = 0;
    this.deps.setPushDisabled(accountId, false);
    void Promise.resolve(this.deps.pullChanges(accountId)).catch(() => undefined);
    void Promise.resolve(this.deps.refreshTrackedFolderIds?.(accountId)).catch(() => undefined);
  }
}
