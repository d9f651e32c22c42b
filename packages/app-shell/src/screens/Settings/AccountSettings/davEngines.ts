/** A background engine of DAV accounts (calendars, contacts) that can start one account over. */
export interface DavAccountEngine {
  bootstrapAccount(accountId: string): Promise<void> | void;
}

export type DavEngineKind = "calendar" | "contacts";

const engines = new Map<DavEngineKind, DavAccountEngine>();

/** Installed by each engine when it starts; null when it stops. */
export function registerDavAccountEngine(kind: DavEngineKind, engine: DavAccountEngine | null): void {
  if (engine) engines.set(kind, engine);
  else engines.delete(kind);
}

export const davAccountEngine = (kind: DavEngineKind): DavAccountEngine | null => engines.get(kind) ?? null;
