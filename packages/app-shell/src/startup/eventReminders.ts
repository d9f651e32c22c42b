import { quietSlot } from "@corvanta/core/platform/serviceRegistry";
import type { Database } from "@corvanta/database/database";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import type { InboxState } from "../stores/inboxStore";
import { useInboxStore } from "../stores/inboxStore";

/** One occurrence's reminder as the scheduler knows it. */
export interface ReminderTarget {
  accountId: string;
  eventId: string;
  occurrenceStartMs: number;
  reminderKey: string;
}

/** Where reminders fire: the host's scheduler (toasts while the window is hidden) or the page's timers. */
export interface ReminderBridge {
  /** Stores or replaces the reminder; answers its key. */
  schedule(
    reminder: ReminderTarget & { fireAtEpochMs: number; title: string; body: string },
  ): Promise<string>;
  cancel(reminder: ReminderTarget): Promise<void>;
  cancelAll(): Promise<void>;
}

export interface ReminderSettings {
  enabled: boolean;
  defaultMinutes: number;
}

/** What the calendar's reminder projector is built with; it reads its events and ledger from `db`. */
export interface ReminderProjectorDeps {
  db: Database;
  readSettings(): ReminderSettings;
  subscribeSettings(listener: (settings: ReminderSettings) => void): () => void;
  bridge: ReminderBridge;
  /** False where the scheduler keeps reminders in memory only: every start schedules them again. */
  nativeStateTrustedOnStart: boolean;
}

export interface ReminderProjector {
  start(): void | Promise<void>;
}

export type ReminderProjectorFactory = (deps: ReminderProjectorDeps) => ReminderProjector;

/** The calendar registers the projector; until then no reminder is scheduled. */
const factorySlot = quietSlot<ReminderProjectorFactory | null>("registerReminderProjectorFactory", null);

export const registerReminderProjectorFactory = (factory: ReminderProjectorFactory): void =>
  factorySlot.register(factory);

/** Reminders fire only while they are on and the calendar is shown. */
export function reminderSettingsOf(state: InboxState): ReminderSettings {
  return {
    enabled: state.eventRemindersEnabled && state.showCalendar,
    defaultMinutes: state.eventReminderDefaultMinutes,
  };
}

let started: ReminderProjector | null = null;

/**
 * Starts the calendar's reminder projector over the host's scheduler, once
 * per page. The host keeps reminders in memory only, so the ledger is never
 * trusted at start and every start schedules them again.
 */
export async function initDesktopEventReminders(bridge: ReminderBridge): Promise<void> {
  const factory = factorySlot.get();
  if (started || !factory || !hasDatabase()) return;
  started = factory({
    db: getDatabase(),
    readSettings: () => reminderSettingsOf(useInboxStore.getState()),
    subscribeSettings: (listener) => useInboxStore.subscribe((state) => listener(reminderSettingsOf(state))),
    bridge,
    nativeStateTrustedOnStart: false,
  });
  await started.start();
}
