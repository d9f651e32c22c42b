import type { EmailAdapter } from "../adapters/emailAdapter";
import type { StoredAccount } from "../models/storedAccount";
import { loudSlot } from "./serviceRegistry";

/** Maps a stored account onto its mail adapter, or rejects when it has none on this device. */
export type CreateAdapterFor = (account: StoredAccount) => Promise<EmailAdapter>;

const slot = loudSlot<CreateAdapterFor>("createAdapterFor", "registerCreateAdapterFor");

export const registerCreateAdapterFor = slot.register;
export const hasCreateAdapterFor = slot.has;

/** The platform's adapter factory; rejects when start-up registered none. */
export const createAdapterFor: CreateAdapterFor = async (account) => slot.get()(account);
