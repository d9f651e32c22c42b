import { quietSlot } from "./serviceRegistry";

export type SettingsObject = Record<string, unknown>;

/** Where the user's settings object is kept. */
export interface SettingsService {
  loadSettings(): Promise<SettingsObject>;
  saveSettings(settings: SettingsObject): Promise<void>;
  /** An atomic read-modify-write, where the storage has one. */
  transact?(mutator: (current: SettingsObject) => SettingsObject): Promise<void>;
}

const unsaved: SettingsService = {
  loadSettings: async () => ({}),
  saveSettings: async () => undefined,
};

const slot = quietSlot<SettingsService>("registerSettingsService", unsaved);

export const registerSettingsService = slot.register;
export const getSettingsService = slot.get;
export const hasSettingsService = slot.has;
