// Identifiers the page makes: the current time and random base-36 characters.

// Up to six base-36 characters of a random number: those after its leading "0.".
export const randomPart = (random: number = Math.random()): string => random.toString(36).slice(2, 8);

// The time in milliseconds in base 36, "-", and six random base-36 characters.
export const uid = (now: number = Date.now(), random: number = Math.random()): string =>
  `${now.toString(36)}-${randomPart(random).padEnd(6, '0')}`;
