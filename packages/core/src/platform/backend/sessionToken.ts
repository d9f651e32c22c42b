import { loudSlot } from "../serviceRegistry";

/** Where the backend session token survives restarts. */
export interface SessionTokenService {
  loadSessionToken(): Promise<string | null>;
  saveSessionToken(token: string): Promise<void>;
  clearSessionToken(): Promise<void>;
}

const slot = loudSlot<SessionTokenService>("sessionToken service", "registerSessionTokenService");

export const registerSessionTokenService = slot.register;
export const hasSessionTokenService = slot.has;

export const loadSessionToken = async (): Promise<string | null> => slot.get().loadSessionToken();
export const saveSessionToken = async (token: string): Promise<void> => slot.get().saveSessionToken(token);
export const clearSessionToken = async (): Promise<void> => slot.get().clearSessionToken();
