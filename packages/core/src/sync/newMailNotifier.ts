import type { EmailStub } from "../models/email";
import { quietSlot } from "../platform/serviceRegistry";

/** Told about mail a pull found new; the notifications subsystem registers one at start-up. */
export interface NewMailNotifier {
  onNewEmails(accountId: string, stubs: readonly EmailStub[]): void | Promise<void>;
}

const silent: NewMailNotifier = { onNewEmails: () => undefined };
const slot = quietSlot<NewMailNotifier>("registerNewMailNotifier", silent);

export const registerNewMailNotifier = slot.register;
export const getNewMailNotifier = slot.get;
export const hasNewMailNotifier = slot.has;
