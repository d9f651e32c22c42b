import type { SecretStorage } from "./secretStorage";

export const SECRET_BAG_NAME = "corvanta:vault-bag-v1";

export const REFUSED_COMMIT_MESSAGE =
  "ConsolidatedSecretStorage: refusing to commit — bag was loaded from a failed inner.get and " +
  "writing back would overwrite real secrets with an empty bag. Retry the operation after the " +
  "underlying storage recovers.";

type Bag = Record<string, string>;

function isBag(value: unknown): value is Bag {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

const withoutMember = (bag: Bag, key: string): Bag =>
  Object.fromEntries(Object.entries(bag).filter(([name]) => name !== key));

/**
 * Every secret as one member of a JSON object (the bag) stored under one
 * name, so the whole set costs one read per run and one write per change.
 * A bag that could not be read is never written back: commits are refused
 * until a later load succeeds.
 */
export class ConsolidatedSecretStorage implements SecretStorage {
  private bag: Bag = {};
  private loaded = false;
  private loading: Promise<void> | null = null;
  private writeChain: Promise<void> = Promise.resolve();

  constructor(private readonly inner: SecretStorage) {}

  async get(key: string): Promise<string | null> {
    await this.load();
    return Object.hasOwn(this.bag, key) ? (this.bag[key] as string) : null;
  }

  async set(key: string, secret: string): Promise<void> {
    await this.load();
    if (this.bag[key] === secret && Object.hasOwn(this.bag, key)) return;
    this.bag[key] = secret;
    await this.commit();
  }

  async remove(key: string): Promise<void> {
    await this.load();
    if (!Object.hasOwn(this.bag, key)) return;
    this.bag = withoutMember(this.bag, key);
    await this.commit();
  }

  async clear(): Promise<void> {
    this.bag = {};
    try {
      await this.inner.remove(SECRET_BAG_NAME);
    } catch (error) {
      console.warn("[ConsolidatedSecretStorage] inner.remove on clear failed:", error);
    }
  }

  private load(): Promise<void> {
    if (this.loaded) return Promise.resolve();
    this.loading ??= this.readBag().finally(() => (this.loading = null));
    return this.loading;
  }

  private async readBag(): Promise<void> {
    let text: string | null;
    try {
      text = await this.inner.get(SECRET_BAG_NAME);
    } catch (error) {
      this.bag = {};
      console.warn("[ConsolidatedSecretStorage] inner.get failed, treating as empty bag:", error);
      return;
    }
    this.bag = {};
    this.loaded = true;
    if (text === null || text === "") return;
    try {
      const parsed: unknown = JSON.parse(text);
      if (isBag(parsed)) this.bag = parsed;
      else console.warn("[ConsolidatedSecretStorage] bag JSON was not an object — resetting");
    } catch (error) {
      // The parser's message quotes the text, which holds secrets: name and length only.
      const kind = error instanceof Error ? error.name : "error";
      console.warn(
        "[ConsolidatedSecretStorage] bag JSON parse failed — resetting:",
        `${kind} in ${text.length} characters`,
      );
    }
  }

  private commit(): Promise<void> {
    if (!this.loaded) return Promise.reject(new Error(REFUSED_COMMIT_MESSAGE));
    const snapshot = JSON.stringify(this.bag);
    const write = this.writeChain.then(() => this.inner.set(SECRET_BAG_NAME, snapshot));
    this.writeChain = write.catch(() => undefined);
    return write;
  }
}
